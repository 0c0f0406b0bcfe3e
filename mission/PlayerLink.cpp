/*
 * Gives the shared body handle its storage, null until a body sets it.
 */
#include "mission/PlayerLink.h"

PlayerLink* PlayerLink::instance = nullptr;
