#pragma once

// Everything an editor needs from the UI kit.

#include "ui/Colours.h"
#include "ui/ComboItems.h"
#include "ui/Font.h"
#include "ui/Knob.h"
#include "ui/KnobScale.h"
#include "ui/LookAndFeel.h"
#include "ui/PanelDrawing.h"
#include "ui/PanelScaling.h"
#include "ui/QueuedInput.h"
#include "ui/Textures.h"
#include "ui/WoodPanel.h"
