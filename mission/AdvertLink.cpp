/*
 * Defines the shared advert handle, null until a manager sets it.
 */
#include "mission/AdvertLink.h"

AdvertLink* AdvertLink::instance = nullptr;
