#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kelvane::testing {
namespace {

namespace fs = std::filesystem;

// The program's paths are UTF-8 on every system; a std::filesystem path made
// from a narrow string would read it in the system's code page on Windows.
fs::path PathOf(const std::string& path) {
#ifdef _WIN32
  return fs::path(std::u8string(path.begin(), path.end()));
#else
  return fs::path(path);
#endif
}

std::string StringOf(const fs::path& path) {
#ifdef _WIN32
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
#else
  return path.string();
#endif
}

}  // namespace

TempDir::TempDir(bool enter, const char* base) {
  if (base == nullptr) base = std::getenv("TMPDIR");
  const fs::path parent = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; m_path.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("cannot make a temporary directory");
    const fs::path candidate = parent / ("kelvane-test-" + std::to_string(random() % 1000000000));
    std::error_code error;
    if (fs::create_directory(candidate, error)) m_path = StringOf(candidate);
  }
  if (enter) {
    m_previous = StringOf(fs::current_path());
    fs::current_path(PathOf(m_path));
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!m_previous.empty()) fs::current_path(PathOf(m_previous), ignored);
  // Tests take write bits away; give them back so everything can go.
  const fs::path root = PathOf(m_path);
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root, ignored);
}

// The system's own separator, so that a path made here is the same string as
// the full path the program makes of it.
std::string TempDir::operator/(std::string_view name) const {
#ifdef _WIN32
  return m_path + "\\" + std::string(name);
#else
  return m_path + "/" + std::string(name);
#endif
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  const fs::file_type type = fs::symlink_status(PathOf(path), ignored).type();
  return type != fs::file_type::not_found && type != fs::file_type::none;
}

std::string WithCrLf(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace kelvane::testing
