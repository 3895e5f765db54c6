// Entry point of the TarnwickEditor plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/support/common/create_effect.h"
#include "plugins/tarnwickeditor/tarnwick_editor.h"
#include "plugins/tarnwickeditor/tarnwick_effect.h"

namespace {

// The effect with its editor, which the kit's effect owns and deletes.
class TarnwickPlugin : public tarnwick::TarnwickEffect {
 public:
  explicit TarnwickPlugin(audioMasterCallback audioMaster) : TarnwickEffect(audioMaster) {
    if (!OutOfMemory()) SetEditorLink(new tarnwick::TarnwickPluginEditor(this));
  }
};

AEffect* CreateTarnwick(audioMasterCallback audioMaster) {
  return plugincommon::CreateEffect<TarnwickPlugin>(audioMaster,
                                                    [](const TarnwickPlugin& effect) { return !effect.OutOfMemory(); });
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateTarnwick)
