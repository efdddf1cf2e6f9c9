#pragma once

#include <QByteArray>
#include <QString>

// Salted, iterated password hashes for passwords kept in tender files, which
// travel to other parties inside every exchange file. The stored text is
//   pbkdf2-sha256$<iterations>$<salt>$<hash>
// with salt and hash in base64 without padding.
class PasswordHash
{
public:
    static constexpr int kDefaultIterations = 600000;
    // Stored texts asking for more are refused, so a crafted file cannot
    // stall the program.
    static constexpr int kMaxIterations = 10000000;

    // A fresh hash of the password with a random salt.
    static QString hash(const QString& password, int iterations = kDefaultIterations);
    // Whether the stored text carries the hash format's prefix.
    static bool isHash(const QString& stored);
    // Whether the password gives the stored hash; false for a malformed text.
    // The comparison takes the same time wherever the texts differ.
    static bool verify(const QString& password, const QString& stored);
    // Equality of two plain texts in time that does not depend on where they
    // differ (for plain values kept by older versions).
    static bool plainEquals(const QString& a, const QString& b);
};
