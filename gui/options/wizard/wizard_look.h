#pragma once
// The wizard's look: the product's dark palette on the wizard and its pages, and the
// program's mark in the page header. GUI thread only.

class QWizard;

namespace vocilex {

void ApplyWizardLook(QWizard& wizard);

}  // namespace vocilex
