// CSha256 on the builder's host: OpenSSL's libcrypto (Debian's libssl-dev), which takes the
// processor's SHA instructions where it has them.
#include "payload/CSha256.h"

#include <openssl/evp.h>

struct CSha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool failed = false;

    ~State() { EVP_MD_CTX_free(context); }
};

CSha256::CSha256() : state_(new State) {
    if (state_->context == nullptr ||
        EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1)
        state_.reset();
}

CSha256::~CSha256() = default;

bool CSha256::IsReady() const {
    return state_ != nullptr && !state_->failed;
}

void CSha256::Update(const unsigned char* data, std::size_t size) {
    if (IsReady() && size > 0)
        state_->failed = EVP_DigestUpdate(state_->context, data, size) != 1;
}

bool CSha256::Finish(Digest& digest) {
    if (!IsReady())
        return false;
    state_->failed = true; // finished once
    unsigned int length = 0;
    return EVP_DigestFinal_ex(state_->context, digest.data(), &length) == 1 &&
           length == digest.size();
}
