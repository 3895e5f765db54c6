// The editor toolkit, everything an editor includes. See README.md in this folder.
#pragma once

#include "platform/editor/bitmap.h"
#include "platform/editor/displays.h"
#include "platform/editor/draw_context.h"
#include "platform/editor/editor_palette.h"
#include "platform/editor/file_selector.h"
#include "platform/editor/frame.h"
#include "platform/editor/geometry.h"
#include "platform/editor/gui_editor.h"
#include "platform/editor/knob.h"
#include "platform/editor/offscreen_context.h"
#include "platform/editor/slider.h"
#include "platform/editor/switches.h"
#include "platform/editor/view.h"
