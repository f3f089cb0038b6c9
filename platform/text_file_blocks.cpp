// The blocks of the system's own files: the sizes the text file's reader and
// writer are made for.
#include "platform/block_reader.h"
#include "platform/block_writer.h"
#include "platform/file_system.h"

namespace kelvane {

TextFileBlocks FileSystem::Blocks() { return TextFileBlocks{kReadBufferSize, kWriteBufferSize}; }

}  // namespace kelvane
