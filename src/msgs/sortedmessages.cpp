#include "sortedmessages.h"

#include <QThread>

#include <algorithm>
#include <future>
#include <vector>

namespace {

// Qt orders the C locale (a fresh Debian's C.UTF-8, a program started by a service) by code
// point, and there its sort keys ignore the case setting that compare() honours. English
// leaves the Unicode root order as it is, which is alphabetical in every language.
QLocale collationLocale(const QLocale &locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

} // namespace

SortedMessages::SortedMessages(const QLocale &locale) : collator_(collationLocale(locale))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

void SortedMessages::assign(const QStringList &texts)
{
    using Key = std::pair<QCollatorSortKey, qsizetype>;
    const auto before = [](const Key &a, const Key &b) { return a.first.compare(b.first) < 0; };
    // A million sort keys take half a second to make and a second to sort on one core: the
    // keys are made and sorted in parts, one thread each, and the sorted parts merged. Each
    // thread has a collator of its own, as a collator is not for two threads at once.
    const qsizetype parts = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, texts.size() / 10'000 + 1);
    std::vector<qsizetype> bounds;
    for (qsizetype part = 0; part <= parts; ++part)
        bounds.push_back(texts.size() * part / parts);
    std::vector<std::future<std::vector<Key>>> sorting;
    for (qsizetype part = 0; part < parts; ++part)
        sorting.push_back(std::async(std::launch::async, [&, part] {
            QCollator collator(collator_.locale());
            collator.setCaseSensitivity(collator_.caseSensitivity());
            std::vector<Key> sorted;
            sorted.reserve(bounds[part + 1] - bounds[part]);
            for (qsizetype i = bounds[part]; i < bounds[part + 1]; ++i)
                sorted.emplace_back(collator.sortKey(texts[i]), i);
            std::stable_sort(sorted.begin(), sorted.end(), before);
            return sorted;
        }));
    std::vector<Key> keys;
    keys.reserve(texts.size());
    for (auto &part : sorting) {
        std::vector<Key> sorted = part.get();
        keys.insert(keys.end(), std::make_move_iterator(sorted.begin()),
                    std::make_move_iterator(sorted.end()));
    }
    // Neighbours merged, the earlier part's equal entries first, until one part is left.
    for (std::size_t step = 1; step < std::size_t(parts); step *= 2) {
        std::vector<std::future<void>> merging;
        for (std::size_t left = 0; left + step < std::size_t(parts); left += 2 * step) {
            const auto first = keys.begin() + bounds[left];
            const auto middle = keys.begin() + bounds[left + step];
            const auto last = keys.begin() + bounds[std::min(left + 2 * step, std::size_t(parts))];
            merging.push_back(
                std::async(std::launch::async, [=] { std::inplace_merge(first, middle, last, before); }));
        }
    }
    items_.clear();
    items_.reserve(texts.size());
    for (const auto &key : keys)
        items_.append(texts[key.second]);
    // Room at both ends for what a session adds, made here on the reading thread: growing a
    // list of a million entries copies 24 MB. QList makes room at the front only when an entry
    // goes there, and then grows, leaving room at both ends; pages not yet written to take no
    // memory.
    items_.prepend(QString());
    items_.removeFirst();
}

qsizetype SortedMessages::place(const QString &text) const
{
    // By sort keys, as loading orders: compare() need not agree with them.
    const QCollatorSortKey key = collator_.sortKey(text);
    const auto after = std::upper_bound(items_.begin(), items_.end(), key,
                                        [this](const QCollatorSortKey &k, const QString &item) {
                                            return k.compare(collator_.sortKey(item)) < 0;
                                        });
    return after - items_.begin();
}

qsizetype SortedMessages::add(const QString &text)
{
    const qsizetype index = place(text);
    items_.insert(index, text);
    return index;
}
