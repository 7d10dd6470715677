#pragma once

#include <QString>

#include <optional>

// Keeps passwords out of the files the program writes: a password is stored only in a form
// that this user's key can open.
class PasswordVault {
public:
    virtual ~PasswordVault() = default;

    // The protected form of `clear`, or nothing when it cannot be protected for this user
    // (no key and none can be created).
    virtual std::optional<QString> protect(const QString& clear) = 0;
    // The clear text of a protected form, or nothing when this user's key cannot open it
    // (another user's key, a damaged value, no key at all).
    virtual std::optional<QString> open(const QString& protectedForm) = 0;
    // Whether `value` is in protected form (as opposed to a clear text from an older file).
    virtual bool isProtected(const QString& value) const = 0;
    // The greatest length, in characters, of the protected form of a text of at most
    // `clearChars` characters. The protected form is plain ASCII.
    virtual int protectedLength(int clearChars) const = 0;
};

// libsodium secretbox under a random per-user key kept in a file of its own (mode 0600).
// The key is created the first time a password has to be protected; opening never creates it.
//
// Protected form: "{SBX1}" followed by the Base64 of nonce || ciphertext, where the ciphertext
// is the secretbox of the password's UTF-8 bytes.
class SodiumPasswordVault final : public PasswordVault {
public:
    static constexpr const char* kPrefix = "{SBX1}";

    explicit SodiumPasswordVault(QString keyFile);

    // The key file in the user's configuration folder.
    static QString defaultKeyFile();

    std::optional<QString> protect(const QString& clear) override;
    std::optional<QString> open(const QString& protectedForm) override;
    bool isProtected(const QString& value) const override;
    int protectedLength(int clearChars) const override;

    const QString& keyFile() const { return keyFile_; }

private:
    QString keyFile_;
    bool sodiumReady_;
};
