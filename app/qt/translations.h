// The toolkit's own texts in Japanese (the keyword box's context menu, the
// standard buttons), whatever the locale: every other text of the dialog is
// Japanese too.
#pragma once

class QCoreApplication;

namespace kelvane {

// Loads the toolkit's Japanese translation from its translations folder and
// installs it in application. False where that translation is not
// installed; the toolkit's English texts then stay.
bool InstallToolkitTranslation(QCoreApplication& application);

}  // namespace kelvane
