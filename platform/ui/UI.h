#pragma once
// The user-interface module: canvases and layout, graphics, controls, events.
#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
