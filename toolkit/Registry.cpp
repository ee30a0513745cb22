// Read-only access to registry keys.
#include "toolkit/Registry.h"

#include <vector>

namespace tk {

bool RegistryReader::OpenKeyReadOnly(HKEY root, const std::string& path) {
  key_.Reset();
  std::string relative = path;
  while (!relative.empty() && relative.front() == '\\') relative.erase(0, 1);
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, relative.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  key_.Reset(key);
  return true;
}

std::string RegistryReader::ReadString(const std::string& name) const {
  if (!key_) return {};
  // The value may change size between the two calls; retry a few times rather than trust the first size.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    std::vector<char> buffer(size + 1, '\0');
    DWORD got = size;
    const LONG rc = ::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(buffer.data()), &got);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) return {};
    // Stored strings need not be terminated; stop at the first NUL or at the stored size.
    buffer[got] = '\0';
    return std::string(buffer.data());
  }
  return {};
}

}  // namespace tk
