#pragma once
// The look of the test server's windows (the dark palette of the product).

#include <QString>

namespace vocilex {

const QString& EditorStyleSheet();

}  // namespace vocilex
