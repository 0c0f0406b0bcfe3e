#include "Ids.h"
#include "Sections.h"

void buildHud(sg::Scene& s) { (void)s; }
