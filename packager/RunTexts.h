#pragma once

namespace xq {

// Status bar texts and message boxes of the packaging run.
inline constexpr const char* kAllDirectoriesCreated = "All directories created...";
inline constexpr const char* kRunningPkzip = "Running pkzip...";
inline constexpr const char* kProjectCompleted = "Project completed!";
inline constexpr const char* kAllCompleted = "All completed";
inline constexpr const char* kAccessError = "Access error!";

}  // namespace xq
