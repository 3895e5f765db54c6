/*
 * Carries parameter changes from other threads to the GUI thread. setParameter sets one bit per
 * index in marked_ and raises updatePending_; idle, on the GUI thread, takes the bits, calls
 * updateParameter for each, then update, and lets the frame draw. The subclass creates the frame
 * in its open and deletes it in its close.
 */
#include "platform/editor/gui_editor.h"

#include "platform/vst/audio_effect_x.h"

namespace {

int knobMode = kCircularMode;

}  // namespace

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

AEffGUIEditor::~AEffGUIEditor() = default;

bool AEffGUIEditor::getRect(ERect** out) {
  if (out == nullptr) return false;
  *out = &rect;
  return true;
}

VstIntPtr AEffGUIEditor::open(void* parent) {
  // A host that opens again without closing first gets a fresh window, not a second one.
  if (frame != nullptr) close();
  systemWindow = parent;
  // Whatever was marked while closed is read afresh by the subclass's open.
  for (auto& word : marked_) word.store(0, std::memory_order_relaxed);
  updatePending_.store(false, std::memory_order_relaxed);
  return 0;
}

// Only clears the pointers: a subclass deletes the frame before calling this.
void AEffGUIEditor::close() {
  frame = nullptr;
  systemWindow = nullptr;
}

void AEffGUIEditor::setParameter(VstInt32 index, float) {
  if (index >= 0 && index < kMaxMarkedParameters) {
    // Index 70 becomes bit 6 of word 1.
    marked_[index / 64].fetch_or(std::uint64_t{1} << (index % 64), std::memory_order_release);
  }
  postUpdate();
}

void AEffGUIEditor::postUpdate() { updatePending_.store(true, std::memory_order_release); }

void AEffGUIEditor::idle() {
  if (frame == nullptr) return;
  // The flag is taken before the bits. A mark set during the scan raises it again, so the next
  // idle finds it.
  if (updatePending_.exchange(false, std::memory_order_acquire)) {
    for (int word = 0; word < kWords; ++word) {
      std::uint64_t bits = marked_[word].exchange(0, std::memory_order_acquire);
      while (bits != 0) {
        const int bit = __builtin_ctzll(bits);
        bits &= bits - 1;
        updateParameter(word * 64 + bit);
      }
    }
    update();
  }
  idleDisplays();
  frame->idle();
}

void AEffGUIEditor::updateParameter(VstInt32) {}

void AEffGUIEditor::setKnobMode(int mode) { knobMode = mode; }

int AEffGUIEditor::getKnobMode() { return knobMode; }

void AEffGUIEditor::doIdleStuff() { idle(); }

void AEffGUIEditor::beginEdit(long index) {
  // The cast yields null for a null effect or another type, and the edit is dropped.
  if (auto* effectX = dynamic_cast<AudioEffectX*>(effect)) {
    effectX->beginEdit(static_cast<VstInt32>(index));
  }
}

void AEffGUIEditor::endEdit(long index) {
  if (auto* effectX = dynamic_cast<AudioEffectX*>(effect)) {
    effectX->endEdit(static_cast<VstInt32>(index));
  }
}
