#pragma once
// The Connect records: the pending phone session, its status report, the paired phone as the page
// sees it, and the paired phone's slot kept on disk.

#include <cstdint>
#include <string>

namespace tarvek::app {

struct ConnectSession {
    std::string session_id;  // version 4 UUID, lower-case hyphenated
    std::string mode;        // "pair" or "unlock", as the caller gave it
    std::string mobile_url;
    bool approved = false;
    bool unlocked = false;
    std::uint64_t created_at = 0;  // whole seconds since 1970; 0 for a clock before 1970
};

}  // namespace tarvek::app
