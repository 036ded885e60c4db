/*
 * Implements both forms of page text: the old XOR form with its key and hexadecimal helpers, and
 * the sealed form on libsodium. PageKey holds a derived key with the salt it came from. OpenSealed
 * reuses that key while the body's salt matches and derives again otherwise, so pages sharing a
 * salt cost one Argon2id run. SealText stores the key's salt, a fresh nonce and the secretbox
 * output, all as hexadecimal. SodiumReady runs sodium_init once per process.
 */
#include "store/page_cipher.h"

#include <vector>

namespace quor {
namespace {

bool SodiumReady() {
  // A function-local static is initialised once, even across threads, so sodium_init runs only at
  // the first call.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr size_t kSealedPrefix = kSaltSize + kNonceSize;

}  // namespace

std::string MakeKey(std::string_view password) {
  std::string key(password.size(), '\0');
  if (password.empty()) return key;
  long long sum = 0;
  // For "ab", codes 97 and 98 sum to 195. Then key[0] = 195 + 97 - 97 = 195 and key[1] = 195 + 98
  // - 97 = 196, each taken mod 256.
  for (char c : password) sum += static_cast<unsigned char>(c);
  const int first = static_cast<unsigned char>(password[0]);
  for (size_t i = 0; i < password.size(); ++i)
    key[i] = static_cast<char>((sum + static_cast<unsigned char>(password[i]) - first) & 0xFF);
  return key;
}

std::string XorText(std::string_view text, std::string_view key) {
  std::string out(text);
  if (key.empty()) return out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

std::string ToHex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // High nibble first: the byte 0x3A becomes "3A".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

bool FromHex(std::string_view digits, std::string* out) {
  // An odd length is refused first, so digits[i + 1] always exists.
  if (digits.size() % 2 != 0) return false;
  std::string bytes;
  bytes.reserve(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2) {
    int hi = HexValue(digits[i]), lo = HexValue(digits[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  *out = std::move(bytes);
  return true;
}

PageKey::~PageKey() { Clear(); }

void PageKey::Clear() {
  sodium_memzero(key_.data(), key_.size());
  valid_ = false;
}

bool PageKey::Derive(std::string_view password, const std::array<unsigned char, kSaltSize>& salt) {
  // Clearing first means a failed derivation leaves valid false and no earlier key bytes.
  Clear();
  if (!SodiumReady()) return false;
  salt_ = salt;
  if (crypto_pwhash(key_.data(), key_.size(), password.data(), password.size(), salt_.data(),
                    kPwhashOpsLimit, kPwhashMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    Clear();
    return false;
  }
  valid_ = true;
  return true;
}

bool PageKey::DeriveNew(std::string_view password) {
  if (!SodiumReady()) return false;
  std::array<unsigned char, kSaltSize> salt;
  randombytes_buf(salt.data(), salt.size());
  return Derive(password, salt);
}

std::string SealText(std::string_view text, const PageKey& key) {
  SodiumReady();
  // Salt, nonce, then the authenticator and ciphertext from kSealedPrefix on. A 10-byte text needs
  // 16 + 24 + 16 + 10 = 66 bytes, or 132 digits.
  std::vector<unsigned char> sealed(kSealedPrefix + kMacSize + text.size());
  std::copy(key.salt().begin(), key.salt().end(), sealed.begin());
  unsigned char* nonce = sealed.data() + kSaltSize;
  randombytes_buf(nonce, kNonceSize);
  crypto_secretbox_easy(sealed.data() + kSealedPrefix,
                        reinterpret_cast<const unsigned char*>(text.data()), text.size(), nonce,
                        key.key());
  return ToHex(std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()));
}

OpenResult OpenSealed(std::string_view body, std::string_view password, PageKey* key,
                      std::string* text) {
  std::string raw;
  if (!FromHex(body, &raw) || raw.size() < kSealedPrefix + kMacSize) return OpenResult::kDamaged;
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  std::array<unsigned char, kSaltSize> salt;
  std::copy(bytes, bytes + kSaltSize, salt.begin());
  // The key is derived again only when it is invalid or its salt differs from the body's.
  if (!key->valid() || key->salt() != salt) {
    if (!key->Derive(password, salt)) return OpenResult::kNoMemory;
  }
  // The size check above keeps this from going below zero.
  const size_t clear_size = raw.size() - kSealedPrefix - kMacSize;
  std::string clear(clear_size, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                 bytes + kSealedPrefix, raw.size() - kSealedPrefix,
                                 bytes + kSaltSize, key->key()) != 0) {
    // The key is cleared, so the next try derives it again from the password it is given.
    key->Clear();
    return OpenResult::kWrongPassword;
  }
  *text = std::move(clear);
  return OpenResult::kOk;
}

void WipeString(std::string* s) {
  // sodium_memzero is not dropped by the optimiser, as a plain memset on a dying buffer may be.
  if (!s->empty()) sodium_memzero(s->data(), s->size());
  s->clear();
}

}  // namespace quor
