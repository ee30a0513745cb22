// Read-only access to registry keys.
#include "platform/Registry.h"

#include <vector>

namespace platform {

namespace {

// One read of the string value `name` of key into data (null: only its size, into *size). With expand the
// system expands an expandable value and refuses other types; without, the value comes as stored and only
// the two string types are taken.
LONG QueryString(HKEY key, const char* name, bool expand, char* data, DWORD* size) {
  if (expand) return ::RegGetValueA(key, nullptr, name, RRF_RT_REG_SZ, nullptr, data, size);
  DWORD type = 0;
  const LONG rc = ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), size);
  if (rc != ERROR_SUCCESS) return rc;
  return type == REG_SZ || type == REG_EXPAND_SZ ? ERROR_SUCCESS : ERROR_UNSUPPORTED_TYPE;
}

}  // namespace

bool RegistryReader::OpenKeyReadOnly(HKEY root, const std::string& path, REGSAM view) {
  key_.Reset();
  std::string relative = path;
  while (!relative.empty() && relative.front() == '\\') relative.erase(0, 1);
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, relative.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  key_.Reset(key);
  return true;
}

std::string RegistryReader::ReadString(const std::string& name) const { return ReadValue(name, false); }

std::string RegistryReader::ReadExpandedString(const std::string& name) const { return ReadValue(name, true); }

std::string RegistryReader::ReadValue(const std::string& name, bool expand) const {
  if (!key_) return {};
  // The value may change size between the two calls; retry a few times rather than trust the first size.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = 0;
    if (QueryString(key_.Get(), name.c_str(), expand, nullptr, &size) != ERROR_SUCCESS) return {};
    std::vector<char> buffer(size + 1, '\0');
    DWORD got = size;
    const LONG rc = QueryString(key_.Get(), name.c_str(), expand, buffer.data(), &got);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) return {};
    // Stored strings need not be terminated; stop at the first NUL or at the stored size.
    buffer[got] = '\0';
    return std::string(buffer.data());
  }
  return {};
}

}  // namespace platform
