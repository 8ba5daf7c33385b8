#pragma once
// Secrets the photo web server's settings keep (the dynamic-DNS account's password): in the
// desktop's secret store (the Secret Service, through libsecret) when one answers on the
// session bus, else in a file of mode 0600 in a 0700 folder beside the registry store. The
// registry keeps only the reference these calls answer, never the secret.
#include <optional>
#include <string>

namespace share::secrets {

// References look like "secret-service:<id>" or "file:<id>".
bool IsReference(const std::string& text);

// Stores `secret` under `id` (letters, digits, '-' and '_'), replacing what the id held;
// the reference to keep, or nullopt when no store took it.
std::optional<std::string> Store(const std::string& id, const std::string& secret);
// The secret a reference names; nullopt when it is gone or the store cannot be reached.
std::optional<std::string> Lookup(const std::string& reference);
// Deletes what a reference names; true when nothing of it is left.
bool Remove(const std::string& reference);

// Where the file store keeps its files.
std::string SecretFileFolder();

}  // namespace share::secrets
