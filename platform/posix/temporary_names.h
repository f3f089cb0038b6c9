// The names of the temporary files this process has in the user's folders,
// removed when SIGINT, SIGTERM or SIGHUP ends the process: the handler only
// unlinks them, then lets the signal end the process as it would have
// without it, so that the exit status is still that of the signal. A signal
// whose action was not the default one when the first name came is left to
// whoever set it.
//
// SIGKILL and a crash leave such a file behind; the outputs are therefore
// made without a name where the file system allows, and get a temporary name
// only where it does not, or for the moment between the last write and the
// rename that replaces an old output.
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/posix/ is the platform layer's own; include the headers of platform/ instead"
#endif

namespace kelvane {

// Records path to be removed by a signal; gives its slot, or -1 when the
// fixed table is full or the path too long (the name is then not removed by
// a signal). Recorded before the file is made, so that a signal just after
// finds it.
int RememberTemporaryName(const char* path);

// Takes the name of the slot out of the table; -1 is ignored.
void ForgetTemporaryName(int slot);

}  // namespace kelvane
