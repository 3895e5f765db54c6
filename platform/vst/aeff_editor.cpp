/*
 * Supplies the default behaviour of an editor: it registers with its effect, remembers the host's
 * window between open and close, and turns a postUpdate request into one update at the next idle.
 */
#include "platform/vst/aeff_editor.h"

#include "platform/vst/audio_effect.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect) {
  if (effect != nullptr) effect->setEditor(this);
}

AEffEditor::~AEffEditor() = default;

void AEffEditor::update() {}

void AEffEditor::postUpdate() { updateFlag = true; }

bool AEffEditor::getRect(ERect** rect) {
  if (rect != nullptr) *rect = nullptr;
  return false;
}

VstIntPtr AEffEditor::open(void* parent) {
  systemWindow = parent;
  return 0;
}

void AEffEditor::close() { systemWindow = nullptr; }

void AEffEditor::draw(ERect*) {}

VstInt32 AEffEditor::mouse(VstInt32, VstIntPtr) { return 0; }

VstInt32 AEffEditor::key(VstIntPtr) { return 0; }

void AEffEditor::idle() {
  if (updateFlag) {
    // Cleared before update runs, so a postUpdate made inside update survives until the next idle.
    updateFlag = false;
    update();
  }
}

void AEffEditor::top() {}

void AEffEditor::sleep() {}
