#pragma once
// The window command's start of the toolkit, and its look at the window's own images.

#include <QApplication>
#include <memory>

struct CommandContext;

// The toolkit's application. The toolkit ends the process with a core dump and a page of its own
// messages when it finds no display (DISPLAY unset or wrong, an unknown QT_QPA_PLATFORM); its
// messages while it starts are held back, and a start that fails ends the process with status 1
// and the command's one line. The messages held back of a start that succeeds are then written
// to context.err as the toolkit would have written them.
std::unique_ptr<QApplication> StartWindowToolkit(const CommandContext& context);

// Says in one line on context.err when the bundle folder (ui::bundleResourcesDir) lacks the
// window's images, which the window then shows without. Call once the application is made.
void WarnOfMissingBundleImages(const CommandContext& context);
