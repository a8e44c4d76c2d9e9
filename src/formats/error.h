#pragma once

#include <QString>

#include <stdexcept>

namespace kuvo {

// A failure that ends the running event handler; the handler boundary shows it in the error box.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace kuvo
