/*
 * Tracks a root key and the current path but reaches no store: opening fails, reads give zero,
 * false or an empty string, and writes are dropped.
 */
#include "Registry.h"

// Placeholder until the hive and the statistics land.
TRegistry::TRegistry() = default;
TRegistry::~TRegistry() { CloseKey(); }
void TRegistry::SetRootKey(HKEY value) {
    // Setting the same root again leaves the current path alone.
    if (value != FRootKey) {
        CloseKey();
        FRootKey = value;
    }
}
bool TRegistry::OpenKey(const QString&, bool) { return false; }
void TRegistry::CloseKey() {
    FOpen = false;
    FCurrentPath.clear();
}
std::int32_t TRegistry::ReadInteger(const QString&) { return 0; }
bool TRegistry::ReadBool(const QString&) { return false; }
QString TRegistry::ReadString(const QString&) { return {}; }
// Zero bytes read; the buffer is left untouched.
int TRegistry::ReadBinaryData(const QString&, void*, int) { return 0; }
void TRegistry::WriteInteger(const QString&, std::int32_t) {}
void TRegistry::WriteBool(const QString&, bool) {}
void TRegistry::WriteString(const QString&, const QString&) {}
