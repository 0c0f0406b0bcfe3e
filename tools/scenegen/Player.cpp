#include "Ids.h"
#include "Sections.h"

void buildPlayer(sg::Scene& s) { (void)s; }
