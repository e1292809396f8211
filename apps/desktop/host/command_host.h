#pragma once
// The command host's line protocol. Each input line is one request object
//   {"id": <string, number or null>, "cmd": "<name>", "args": {...}}
// and gets one output line, {"id": ..., "ok": <answer>} or {"id": ..., "err": "<error text>"}, with the
// id written exactly as the request wrote it. Requests run in arrival order on one worker, and the
// answers leave in that order too, the errors for malformed lines included. A line longer than
// max_request_bytes is refused unread. Nothing but answer lines is written to out.
//
// The update commands use the endpoint in TARVEK_UPDATE_BASE_URL when it is an https address on the
// loopback interface (else a loopback port where nothing listens), the CA file in
// TARVEK_UPDATE_CA_FILE and the signing key in TARVEK_UPDATE_SIGNING_KEY (else the build's).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

namespace tarvek::app {

// Serves requests from the file descriptor `in` until its end, then waits for every pending answer.
// Returns the exit code. The data folder's lock is held throughout (data_folder_lock.h): when another
// program holds it, the host says so on standard error and exits 1 without reading a line. With a server
// port, the local server also answers HTTP on that port (0: a free port) over the same state; its start
// line goes to standard error. A port that cannot be bound gives exit code 1.
int run_command_host(const std::filesystem::path& data_dir, int in, std::ostream& out,
                     std::optional<std::uint16_t> server_port = std::nullopt);

}  // namespace tarvek::app
