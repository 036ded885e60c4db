// Encryption of page text. Only the text is encrypted; title and header stay readable.
//
// Pages are stored sealed (column 9 "2"): the key comes from the password by Argon2id with a
// random salt per page, the text is sealed with XSalsa20-Poly1305 under a fresh nonce each time
// it is stored, and the body is one line of upper-case hexadecimal digits:
//   salt (16 bytes) | nonce (24 bytes) | authenticator (16 bytes) + ciphertext
// A wrong password is detected by the authenticator.
//
// The old form (column 9 "1") is a repeating-key XOR in hexadecimal; it is still read so that old
// notebooks open, and such a page is sealed the new way when it is stored again.
#ifndef QUOR_STORE_PAGE_CIPHER_H_
#define QUOR_STORE_PAGE_CIPHER_H_

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

// --- Old XOR form (reading only) -------------------------------------------------------------

// Key string of the password's length: character i is (sum of all codes + code i - code 1) mod 256.
std::string MakeKey(std::string_view password);
// Byte-wise XOR with the key repeated from its start; the same call encrypts and decrypts. An empty
// key leaves the text as it is.
std::string XorText(std::string_view text, std::string_view key);
// Two upper-case hexadecimal digits per byte, no separators.
std::string ToHex(std::string_view text);
// Pairs of hexadecimal digits (either case) back to bytes. False (and *out unspecified) when the
// length is odd or a character is not a hexadecimal digit.
bool FromHex(std::string_view digits, std::string* out);

// --- Sealed form -----------------------------------------------------------------------------

inline constexpr size_t kSaltSize = crypto_pwhash_SALTBYTES;       // 16
inline constexpr size_t kNonceSize = crypto_secretbox_NONCEBYTES;  // 24
inline constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;      // 32
inline constexpr size_t kMacSize = crypto_secretbox_MACBYTES;      // 16
// Argon2id cost: about a tenth of a second on a desktop, paid once per page opened.
inline constexpr unsigned long long kPwhashOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
inline constexpr size_t kPwhashMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// A derived page key with the salt it came from. The key bytes are wiped when it is cleared or
// destroyed.
class PageKey {
 public:
  PageKey() = default;
  ~PageKey();
  PageKey(const PageKey&) = delete;
  PageKey& operator=(const PageKey&) = delete;

  // Derives the key of `password` with `salt`. False when libsodium cannot (out of memory).
  bool Derive(std::string_view password, const std::array<unsigned char, kSaltSize>& salt);
  // Derives with a fresh random salt.
  bool DeriveNew(std::string_view password);
  void Clear();
  bool valid() const { return valid_; }
  const std::array<unsigned char, kSaltSize>& salt() const { return salt_; }
  const unsigned char* key() const { return key_.data(); }

 private:
  bool valid_ = false;
  std::array<unsigned char, kSaltSize> salt_{};
  std::array<unsigned char, kKeySize> key_{};
};

// The sealed body (upper-case hexadecimal) of `text` under `key`, with a fresh random nonce.
std::string SealText(std::string_view text, const PageKey& key);

enum class OpenResult { kOk, kDamaged, kWrongPassword, kNoMemory };

// Opens a sealed body. Reads the salt from the body; when `key` already holds a key for that salt
// it is used, otherwise it is derived from `password` and left in `key` for the next store.
// kDamaged: not hexadecimal or too short; kWrongPassword: the authenticator does not match (a wrong
// password, or a body changed on disk). *text is only written on kOk.
OpenResult OpenSealed(std::string_view body, std::string_view password, PageKey* key,
                      std::string* text);

// Overwrites the string's bytes with zeros and empties it.
void WipeString(std::string* s);

}  // namespace quor

#endif  // QUOR_STORE_PAGE_CIPHER_H_
