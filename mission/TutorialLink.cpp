/*
 * Defines the shared tutorial handle, null at program start so that open finds no tutorial to ask.
 */
#include "mission/TutorialLink.h"

TutorialLink* TutorialLink::instance = nullptr;
