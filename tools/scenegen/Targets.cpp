#include "Ids.h"
#include "Sections.h"

void buildTargets(sg::Scene& s) { (void)s; }
