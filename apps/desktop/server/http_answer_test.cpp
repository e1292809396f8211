#include "apps/desktop/server/http_answer.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::app {
namespace {

// The bodies' bytes as peers have always read them: built bodies compact with their keys in ascending
// order, fixed bodies in their one-line spaced form; texts escaped only where JSON needs it.
struct BodyCase {
    const char* name;
    std::string body;
    std::string expected;
};

class AnswerBodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(AnswerBodies, KeepTheirBytes) { EXPECT_EQ(GetParam().body, GetParam().expected); }

// Quote, backslash and control characters are escaped; '/', DEL and every other character are written
// as their UTF-8 bytes.
constexpr std::string_view awkward = "a\"b\\c/d\ne\tf\x01g\x7f\xC3\xA7h\xE2\x80\xA8i\x1F\b\f\r";
constexpr std::string_view awkward_json = R"("a\"b\\c/d\ne\tf\u0001g)" "\x7f\xC3\xA7h\xE2\x80\xA8" R"(i\u001f\b\f\r")";

const BodyCase body_cases[] = {
    {"OutcomeSucceeded", outcome_json("Desbloqueio autorizado!", true),
     R"({"message":"Desbloqueio autorizado!","success":true})"},
    {"OutcomeFailed", outcome_json("Sessão inválida ou expirada.", false),
     R"({"message":"Sessão inválida ou expirada.","success":false})"},
    {"OutcomeEscaped", outcome_json(std::string(awkward), false),
     std::string(R"({"message":)") + std::string(awkward_json) + R"(,"success":false})"},
    {"FixedFailure", fixed_failure("Chave secreta inválida."), R"({"success": false, "message": "Chave secreta inválida."})"},
    {"FixedFailureEscaped", fixed_failure(awkward),
     std::string(R"({"success": false, "message": )") + std::string(awkward_json) + "}"},
    {"NotFound", not_found_answer().body, R"({"error": "Endpoint não encontrado"})"},
    {"Malformed", malformed_request_answer().body, R"({"error": "Requisição malformada"})"},
    {"HeadTooLarge", head_too_large_answer().body, R"({"error": "Cabeçalhos da requisição grandes demais"})"},
    {"BodyTooLarge", body_too_large_answer().body, R"({"error": "Corpo da requisição grande demais"})"},
};

INSTANTIATE_TEST_SUITE_P(All, AnswerBodies, ::testing::ValuesIn(body_cases),
                         core::testing::case_name);

TEST(RefusalAnswers, CarryTheirStatus) {
    EXPECT_EQ(not_found_answer().status, 404);
    EXPECT_EQ(malformed_request_answer().status, 400);
    EXPECT_EQ(head_too_large_answer().status, 431);
    EXPECT_EQ(body_too_large_answer().status, 413);
}

}  // namespace
}  // namespace tarvek::app
