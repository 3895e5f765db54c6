#pragma once
// The effect editor's style sheet: what the product's dark dialog palette leaves to it (the
// plug-in kind panels, the in-use names, the picture frame).

#include <QString>

namespace vocilex {

QString EditorStyleSheet();

}  // namespace vocilex
