// How fast the plug-in editors open and idle on an X server. Run it under xvfb-run (or in a
// desktop session):
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/editor_bench
// OpenEditor: effEditOpen, the first idle (which draws the whole window) and effEditClose.
// IdleUnchanged: one effEditIdle with nothing changed (pumps input, draws nothing).
// IdleAfterChange: setParameter of one parameter, then the idle that redraws its controls.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include "platform/editor/testing/x_test_host.h"
#include "platform/vst/harness/plugin_harness.h"
#include "plugins/support/testing/plugin_path.h"

namespace {

using vocilex::vsttest::PluginHarness;

struct Editor {
  explicit Editor(const char* name) : plugin(plugintest::PluginPath(name)) { plugin.start(); }
  bool ready(benchmark::State& state) {
    if (!plugin.isLoaded()) {
      state.SkipWithError(plugin.error().c_str());
      return false;
    }
    if (!host.ok()) {
      state.SkipWithError("no X server: run under xvfb-run");
      return false;
    }
    return true;
  }
  // The editor's drawing has reached the server.
  void sync() { XSync(host.display(), False); }
  PluginHarness plugin;
  editortest::XTestHost host;
};

void OpenEditor(benchmark::State& state, const char* name) {
  Editor editor(name);
  if (!editor.ready(state)) return;
  for (auto _ : state) {
    editor.plugin.dispatch(effEditOpen, 0, 0, editor.host.parentHandle());
    editor.plugin.dispatch(effEditIdle);
    editor.plugin.dispatch(effEditClose);
    editor.sync();
  }
}

void IdleUnchanged(benchmark::State& state, const char* name) {
  Editor editor(name);
  if (!editor.ready(state)) return;
  editor.plugin.dispatch(effEditOpen, 0, 0, editor.host.parentHandle());
  editor.plugin.dispatch(effEditIdle);
  for (auto _ : state) editor.plugin.dispatch(effEditIdle);
  editor.plugin.dispatch(effEditClose);
}

void IdleAfterChange(benchmark::State& state, const char* name, VstInt32 index) {
  Editor editor(name);
  if (!editor.ready(state)) return;
  editor.plugin.dispatch(effEditOpen, 0, 0, editor.host.parentHandle());
  editor.plugin.dispatch(effEditIdle);
  int step = 0;
  for (auto _ : state) {
    editor.plugin.setParameter(index, (++step % 2) ? 0.8f : 0.2f);
    editor.plugin.dispatch(effEditIdle);
    editor.sync();
  }
  editor.plugin.dispatch(effEditClose);
}

BENCHMARK_CAPTURE(OpenEditor, Bravulon, "Bravulon")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenEditor, Lurvane, "Lurvane")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenEditor, Ferrolune, "Ferrolune")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleUnchanged, Bravulon, "Bravulon")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IdleUnchanged, Lurvane, "Lurvane")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IdleUnchanged, Ferrolune, "Ferrolune")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IdleAfterChange, Bravulon, "Bravulon", 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IdleAfterChange, Lurvane, "Lurvane", 5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IdleAfterChange, Ferrolune, "Ferrolune", 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
