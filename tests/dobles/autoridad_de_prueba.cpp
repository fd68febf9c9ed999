/*
 * Builds a throwaway certificate authority in memory with OpenSSL. The constructor makes a P-256
 * key and a self-signed CA certificate, and keeps both in `Claves`. `emitir` gives each server
 * certificate a new key and signs it with the authority's key. `certificado_nuevo` only fills
 * fields; callers add extensions and then sign, since signing must come last. Every OpenSSL
 * failure goes through `exigir`, which throws.
 */
#include "dobles/autoridad_de_prueba.hpp"

#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace quenlora::prueba {
namespace {

// Every failure becomes a `std::runtime_error` whose message is prefixed so it can be traced to
// this authority.
void exigir(bool condicion, const char* que) {
    if (!condicion) throw std::runtime_error(std::string("autoridad de prueba: ") + que);
}

// Deleters that let `unique_ptr` release OpenSSL objects with their own free functions.
struct LiberaClave {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct LiberaCertificado {
    void operator()(X509* p) const { X509_free(p); }
};
struct LiberaBio {
    void operator()(BIO* p) const { BIO_free(p); }
};
using Clave = std::unique_ptr<EVP_PKEY, LiberaClave>;
using Certificado = std::unique_ptr<X509, LiberaCertificado>;

Clave clave_nueva() {
    Clave clave(EVP_EC_gen("P-256"));
    exigir(clave != nullptr, "no se pudo generar la clave");
    return clave;
}

void anadir_extension(X509* cert, X509* emisor, int nid, const char* valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer is passed so that extensions such as the authority key identifier can read its
    // fields; no config database is used.
    X509V3_set_ctx(&ctx, emisor, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    exigir(ext != nullptr, "extensión no válida");
    const int ok = X509_add_ext(cert, ext, -1);
    // The built extension is freed before `ok` is checked, so it is released on success and on
    // failure.
    X509_EXTENSION_free(ext);
    exigir(ok == 1, "no se pudo añadir una extensión");
}

// A certificate valid from an hour ago for two days; `emisor` null makes it self-signed.
Certificado certificado_nuevo(const char* nombre, EVP_PKEY* clave_publica, X509* emisor) {
    Certificado cert(X509_new());
    exigir(cert != nullptr, "sin memoria");
    // Version field 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serie[16];
    exigir(RAND_bytes(serie, sizeof serie) == 1, "sin números aleatorios");
    // Clearing the top bit keeps the 16-byte serial a positive ASN.1 integer.
    serie[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serie, sizeof serie, nullptr);
    exigir(bn != nullptr && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) != nullptr,
           "número de serie");
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 24 * 3600);
    X509_NAME* sujeto = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(sujeto, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(nombre), -1, -1, 0);
    // The issuer name is copied from the signer's subject, or from the certificate's own subject
    // when there is no signer.
    X509_set_issuer_name(cert.get(), emisor ? X509_get_subject_name(emisor) : sujeto);
    X509_set_pubkey(cert.get(), clave_publica);
    return cert;
}

std::string a_pem(X509* cert) {
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
    exigir(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "no se pudo escribir el certificado");
    char* datos = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &datos);
    // The bytes are copied into the string before the memory BIO is freed at scope exit.
    return std::string(datos, static_cast<std::size_t>(n));
}

std::string a_pem(EVP_PKEY* clave) {
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
    // No cipher or passphrase is given, so the key is written in plain PEM.
    exigir(bio && PEM_write_bio_PrivateKey(bio.get(), clave, nullptr, nullptr, 0, nullptr,
                                           nullptr) == 1,
           "no se pudo escribir la clave");
    char* datos = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &datos);
    return std::string(datos, static_cast<std::size_t>(n));
}

} // namespace

// Holds the authority's key and its certificate for the life of the object.
struct AutoridadDePrueba::Claves {
    Clave clave;
    Certificado certificado;
};

AutoridadDePrueba::AutoridadDePrueba() : claves_(std::make_unique<Claves>()) {
    claves_->clave = clave_nueva();
    claves_->certificado =
        certificado_nuevo("Quenlora autoridad de prueba", claves_->clave.get(), nullptr);
    X509* cert = claves_->certificado.get();
    // The certificate is its own issuer here, and the subject key identifier added below is what
    // issued certificates point back to.
    anadir_extension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    anadir_extension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    anadir_extension(cert, cert, NID_subject_key_identifier, "hash");
    // Signing comes after every extension, since an extension added later would not be covered by
    // the signature.
    exigir(X509_sign(cert, claves_->clave.get(), EVP_sha256()) > 0, "no se pudo firmar");
    certificado_pem_ = a_pem(cert);
}

AutoridadDePrueba::~AutoridadDePrueba() = default;

CredencialTls AutoridadDePrueba::emitir_para_localhost() const {
    // The common name is "localhost", and the alternative names cover both the loopback IP and the
    // DNS name.
    return emitir("localhost", "IP:127.0.0.1,DNS:localhost");
}

CredencialTls AutoridadDePrueba::emitir_para(const std::vector<std::string>& nombres) const {
    // An empty list is rejected because the first name becomes the common name.
    exigir(!nombres.empty(), "un certificado sin nombres");
    std::string alternativos;
    for (const auto& n : nombres)
        alternativos += (alternativos.empty() ? "DNS:" : ",DNS:") + n;
    return emitir(nombres.front(), alternativos);
}

CredencialTls AutoridadDePrueba::emitir(const std::string& nombre,
                                        const std::string& alternativos) const {
    // Each certificate gets its own new key, returned alongside it.
    Clave clave = clave_nueva();
    X509* emisor = claves_->certificado.get();
    Certificado cert = certificado_nuevo(nombre.c_str(), clave.get(), emisor);
    anadir_extension(cert.get(), emisor, NID_basic_constraints, "critical,CA:FALSE");
    anadir_extension(cert.get(), emisor, NID_key_usage, "critical,digitalSignature");
    anadir_extension(cert.get(), emisor, NID_ext_key_usage, "serverAuth");
    anadir_extension(cert.get(), emisor, NID_subject_alt_name, alternativos.c_str());
    anadir_extension(cert.get(), emisor, NID_subject_key_identifier, "hash");
    // "keyid:always" needs the issuer's subject key identifier, which the authority certificate
    // gets in the constructor.
    anadir_extension(cert.get(), emisor, NID_authority_key_identifier, "keyid:always");
    exigir(X509_sign(cert.get(), claves_->clave.get(), EVP_sha256()) > 0, "no se pudo firmar");
    return {a_pem(cert.get()), a_pem(clave.get())};
}

} // namespace quenlora::prueba
