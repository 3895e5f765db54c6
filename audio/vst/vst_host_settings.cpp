/*
 * Keeps two independent process-wide settings in atomics, so one thread may read while another
 * writes, and offers a pause that blocks the calling thread.
 */
#include "audio/vst/vst_host_settings.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vocilex {

namespace {
std::atomic<uint32_t> blockSizeHint{0};
std::atomic<bool> showErrorBoxes{false};
}  // namespace

void VstSetBlockSizeHint(uint32_t samples) { blockSizeHint = samples; }
uint32_t VstGetBlockSizeHint() { return blockSizeHint; }

void VstSetShowErrorBoxes(bool show) { showErrorBoxes = show; }
bool VstGetShowErrorBoxes() { return showErrorBoxes; }

void PauseAfterEffectLoad() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

}  // namespace vocilex
