#include "Ids.h"
#include "Sections.h"

void buildWeapons(sg::Scene& s) { (void)s; }
