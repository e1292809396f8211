/*
 * Checks the exact sentence for a table of libcurl codes, with at least one code from each group
 * and two that fall through to the general text.
 */
#include "apps/desktop/backend/updater/https_failure_text.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

namespace tarvek::backend {
namespace {

// One row: the two arguments of https_failure_text and the sentence expected for them.
struct CauseCase {
    CURLcode code;
    long status;
    const char* text;
};

TEST(HttpsFailureText, NamesTheCauseInPortuguese) {
    // The rows with 200 and 302 carry a status that must not appear in the text; only
    // CURLE_HTTP_RETURNED_ERROR shows it.
    const CauseCase cases[] = {
        {CURLE_COULDNT_CONNECT, 0, "não foi possível conectar ao servidor"},
        {CURLE_COULDNT_RESOLVE_HOST, 0, "o nome do servidor não foi encontrado"},
        {CURLE_COULDNT_RESOLVE_PROXY, 0, "o nome do servidor não foi encontrado"},
        {CURLE_OPERATION_TIMEDOUT, 0, "o servidor não respondeu a tempo"},
        {CURLE_PEER_FAILED_VERIFICATION, 0, "o certificado do servidor foi recusado"},
        {CURLE_SSL_CACERT_BADFILE, 0, "o certificado do servidor foi recusado"},
        {CURLE_SSL_CONNECT_ERROR, 0, "falha na conexão segura (TLS)"},
        {CURLE_SSL_CIPHER, 0, "falha na conexão segura (TLS)"},
        {CURLE_HTTP_RETURNED_ERROR, 404, "o servidor respondeu com o status HTTP 404"},
        {CURLE_HTTP_RETURNED_ERROR, 503, "o servidor respondeu com o status HTTP 503"},
        {CURLE_PARTIAL_FILE, 200, "a resposta do servidor terminou antes do fim"},
        {CURLE_UNSUPPORTED_PROTOCOL, 302, "falha na comunicação com o servidor (código 1)"},
        {CURLE_RECV_ERROR, 0, "falha na comunicação com o servidor (código 56)"},
    };
    // The code is printed on a mismatch because several rows share a sentence.
    for (const auto& row : cases) EXPECT_EQ(https_failure_text(row.code, row.status), row.text) << row.code;
}

}  // namespace
}  // namespace tarvek::backend
