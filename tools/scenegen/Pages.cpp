#include "Ids.h"
#include "Sections.h"

void buildPages(sg::Scene& s) { (void)s; }
