#include "Ids.h"
#include "Sections.h"

void buildMissionController(sg::Scene& s) { (void)s; }
