/*
 * Pins the exact display texts for a selection of error kinds, building each error through its
 * maker so that maker and text are checked together.
 */
#include "core/core_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tarvek::core {
namespace {

TEST(CoreErrorText, FixedTextsAndPrefixes) {
    EXPECT_EQ(core_error_text(decryption_failed()),
              "Descriptografia falhou: senha mestra incorreta ou arquivo corrompido");
    EXPECT_EQ(core_error_text(key_derivation_error("salt is too short")),
              "Erro de derivação de chave: salt is too short");
    EXPECT_EQ(core_error_text(totp_error("Chave secreta TOTP vazia")), "Erro no TOTP: Chave secreta TOTP vazia");
    EXPECT_EQ(core_error_text(io_error("Arquivo de cofre não encontrado: /x")),
              "Erro de I/O de arquivo: Arquivo de cofre não encontrado: /x");
    EXPECT_EQ(core_error_text(serialization_error({"EOF while parsing a value", TextPosition{1, 0}})),
              "Erro de serialização/deserialização: EOF while parsing a value at line 1 column 0");
    EXPECT_EQ(core_error_text(backup_failed_error({.os_code = 0, .description = "o cofre existente não pôde ser lido"})),
              "Não foi possível criar a cópia de segurança do cofre existente; ele não foi substituído. "
              "Erro de I/O de arquivo: o cofre existente não pôde ser lido");
}

// The system's wording can vary with the locale, so only the prefix and the code are compared;
// ENOENT is 2 on Linux.
TEST(CoreErrorText, OsErrorEndsWithItsCode) {
    const std::string text = core_error_text(io_error_from_errno(ENOENT));
    EXPECT_TRUE(text.starts_with("Erro de I/O de arquivo: ")) << text;
    EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
}

}  // namespace
}  // namespace tarvek::core
