#pragma once

#include <exception>
#include <string>

namespace qb {

// The program's one error type: a message already in the interface language of the moment it was made.
class BoothError final : public std::exception {
public:
    explicit BoothError(std::string message)
        : message_(std::move(message))
    {
    }

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace qb
