/*
 * Groups libcurl's error codes by the cause a user can understand and returns one sentence for
 * each group. The status matters for a single code, and codes outside the groups keep their number
 * in the text.
 */
#include "apps/desktop/backend/updater/https_failure_text.h"

#include <curl/curl.h>

namespace tarvek::backend {

std::string https_failure_text(int curl_code, long http_status) {
    switch (static_cast<CURLcode>(curl_code)) {
    case CURLE_COULDNT_CONNECT:
        return "não foi possível conectar ao servidor";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "o nome do servidor não foi encontrado";
    case CURLE_OPERATION_TIMEDOUT:
        return "o servidor não respondeu a tempo";
    // These codes mean the server's certificate was not accepted, kept apart from the TLS failures
    // below, which concern the handshake, the local setup or the closing.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return "o certificado do servidor foi recusado";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return "falha na conexão segura (TLS)";
    case CURLE_HTTP_RETURNED_ERROR:
        return "o servidor respondeu com o status HTTP " + std::to_string(http_status);
    case CURLE_PARTIAL_FILE:
        return "a resposta do servidor terminou antes do fim";
    // The number keeps unlisted causes distinguishable: CURLE_RECV_ERROR ends in "(código 56)".
    default:
        return "falha na comunicação com o servidor (código " + std::to_string(curl_code) + ")";
    }
}

}  // namespace tarvek::backend
