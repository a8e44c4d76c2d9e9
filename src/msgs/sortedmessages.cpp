#include "msgs/sortedmessages.h"

#include <algorithm>

SortedMessages::SortedMessages(const QLocale &locale) : collator_(locale)
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

qsizetype SortedMessages::add(const QString &text)
{
    const auto place =
        std::upper_bound(items_.begin(), items_.end(), text,
                         [this](const QString &a, const QString &b) { return collator_.compare(a, b) < 0; });
    const qsizetype index = place - items_.begin();
    items_.insert(index, text);
    return index;
}
