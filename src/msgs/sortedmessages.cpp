#include "sortedmessages.h"

#include <QScopeGuard>
#include <QStringDecoder>
#include <QThread>

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <cstring>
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

// The platform's collator for the locale as QCollator makes it, without regard to case: the
// order of the list box that the file was kept in.
UCollator *openCollator(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = collationLocale(locale).bcp47Name().replace(u'-', u'_').toLatin1();
    UCollator *collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
        if (U_FAILURE(status))
            return nullptr;
    }
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    return collator;
}

// A sort key (bytes ending in the only 0 they hold) by its first sixteen bytes, packed so that
// comparing them as numbers compares the bytes: most comparisons end there, without touching
// the rest of the key.
struct Key {
    std::array<quint64, 2> head;
    const char *tail;
    qsizetype index;
};

bool before(const Key &a, const Key &b)
{
    if (a.head != b.head)
        return a.head < b.head;
    // Equal heads that hold the key's end are equal keys.
    if ((a.head[1] & 0xFF) != 0) {
        if (const int order = std::strcmp(a.tail, b.tail))
            return order < 0;
    }
    return a.index < b.index;
}

// The keys of lines[first, last), made with a collator of this thread's own (a collator is
// not for two threads at once), in one block that they point into, and sorted.
std::vector<Key> sortedKeys(const UCollator *shared, const QList<QByteArrayView> &lines, qsizetype first,
                            qsizetype last, QByteArray &block)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = shared ? ucol_clone(shared, &status) : nullptr;
    const auto closing = qScopeGuard([collator] {
        if (collator)
            ucol_close(collator);
    });
    qsizetype bytes = 0;
    qsizetype longest = 0;
    for (qsizetype i = first; i < last; ++i) {
        bytes += lines[i].size();
        longest = std::max(longest, lines[i].size());
    }
    // Latin text takes about a byte and a quarter a character, and the key's fixed part.
    // Made without being filled: only the pages written to take memory.
    block = QByteArray(bytes + bytes / 2 + 32 * (last - first) + 64, Qt::Uninitialized);
    std::vector<char16_t> utf16(std::size_t(longest) + 1);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    std::vector<qsizetype> offsets;
    offsets.reserve(std::size_t(last - first));
    qsizetype used = 0;
    for (qsizetype i = first; i < last; ++i) {
        const auto *text = reinterpret_cast<QChar *>(utf16.data());
        const qsizetype length =
            decoder.appendToBuffer(reinterpret_cast<QChar *>(utf16.data()), lines[i]) - text;
        int size = 0;
        for (;;) {
            if (block.size() - used < 64)
                block.resize(block.size() * 2 + 64);
            const qsizetype room = std::min<qsizetype>(block.size() - used, INT32_MAX);
            size = collator
                       ? ucol_getSortKey(collator, reinterpret_cast<const UChar *>(text), int32_t(length),
                                         reinterpret_cast<uint8_t *>(block.data() + used), int32_t(room))
                       : 0;
            if (size == 0) {
                // No key: all such texts are equal, in file order.
                block.data()[used] = 0;
                size = 1;
            }
            if (size <= room)
                break;
            block.resize(block.size() * 2);
        }
        offsets.push_back(used);
        used += size + 16;
        if (used > block.size())
            block.resize(std::max(used, block.size() * 2));
        // Sixteen zero bytes past the end, read by the packing of short keys.
        std::memset(block.data() + used - 16, 0, 16);
    }
    std::vector<Key> keys;
    keys.reserve(offsets.size());
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const auto *key = reinterpret_cast<const unsigned char *>(block.constData() + offsets[k]);
        std::array<quint64, 2> head{};
        for (int b = 0; b < 16; ++b)
            head[b / 8] = head[b / 8] << 8 | key[b];
        keys.push_back({head, reinterpret_cast<const char *>(key) + 16, first + qsizetype(k)});
    }
    std::sort(keys.begin(), keys.end(), before);
    return keys;
}

} // namespace

void SortedMessages::CloseCollator::operator()(UCollator *collator) const
{
    ucol_close(collator);
}

SortedMessages::SortedMessages(const QLocale &locale) : locale_(locale) {}
SortedMessages::SortedMessages(SortedMessages &&) noexcept = default;
SortedMessages &SortedMessages::operator=(SortedMessages &&) noexcept = default;
SortedMessages::~SortedMessages() = default;

QString SortedMessages::at(qsizetype index) const
{
    // A byte-order mark that opens an entry is the entry's: QString::fromUtf8() would drop it.
    return QStringDecoder(QStringDecoder::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
        .decode(utf8(index));
}

QList<QByteArrayView> SortedMessages::lines() const
{
    QList<QByteArrayView> lines;
    lines.reserve(entries_.size());
    for (qsizetype i = 0; i < entries_.size(); ++i)
        lines.append(utf8(i));
    return lines;
}

QStringList SortedMessages::items() const
{
    QStringList items;
    items.reserve(entries_.size());
    for (qsizetype i = 0; i < entries_.size(); ++i)
        items.append(at(i));
    return items;
}

const UCollator *SortedMessages::collator() const
{
    // Opened when first needed: its tables take a megabyte and a half, which a program
    // without saved messages never needs.
    if (!collator_ && !collatorTried_) {
        collator_.reset(openCollator(locale_));
        collatorTried_ = true;
    }
    return collator_.get();
}

SortedMessages::Entry SortedMessages::append(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const Entry entry{text_.size(), bytes.size()};
    // Grown where it is, by the allocator: QByteArray's append moves a full block to a new
    // one, which for a million entries copies 50 MB.
    if (text_.capacity() - text_.size() < bytes.size())
        text_.reserve(text_.size() + text_.size() / 2 + bytes.size());
    text_ += bytes;
    return entry;
}

void SortedMessages::clear()
{
    entries_.clear();
    text_.clear();
}

bool SortedMessages::contains(const QString &text) const
{
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (utf8(i) == bytes)
            return true;
    }
    return false;
}

void SortedMessages::assign(const QStringList &texts, int parts)
{
    QByteArray text;
    QList<std::pair<qsizetype, qsizetype>> places;
    for (const QString &line : texts) {
        const qsizetype offset = text.size();
        text += line.toUtf8();
        places.append({offset, text.size() - offset});
    }
    QList<QByteArrayView> lines;
    for (const auto &[offset, size] : std::as_const(places))
        lines.append(QByteArrayView(text).sliced(offset, size));
    assign(text, lines, parts);
}

void SortedMessages::assign(const QByteArray &text, const QList<QByteArrayView> &lines, int parts)
{
    // A million sort keys take a second to make and another to sort on one core: they are
    // made and sorted in parts, one thread each, and the sorted parts merged.
    const qsizetype count = std::clamp<qsizetype>(parts > 0 ? parts : QThread::idealThreadCount(), 1,
                                                  parts > 0 ? lines.size() + 1 : lines.size() / 10'000 + 1);
    std::vector<qsizetype> bounds;
    for (qsizetype part = 0; part <= count; ++part)
        bounds.push_back(lines.size() * part / count);
    // One line or none needs no order, nor the collator's tables.
    const UCollator *const shared = lines.size() > 1 ? collator() : nullptr;
    std::vector<QByteArray> blocks(static_cast<std::size_t>(count));
    std::vector<Key> keys;
    keys.reserve(std::size_t(lines.size()));
    {
        std::vector<std::future<std::vector<Key>>> sorting;
        for (qsizetype part = 0; part < count; ++part)
            sorting.push_back(std::async(std::launch::async, [&, part] {
                return sortedKeys(shared, lines, bounds[part], bounds[part + 1], blocks[part]);
            }));
        for (auto &part : sorting) {
            const std::vector<Key> sorted = part.get();
            keys.insert(keys.end(), sorted.begin(), sorted.end());
        }
    }
    // Neighbours merged into a second array and back, until one part is left. Equal keys are
    // ordered by their place in the file, so the order does not depend on how the lines were
    // split.
    std::vector<Key> merged(keys.size());
    for (qsizetype step = 1; step < count; step *= 2) {
        std::vector<std::future<void>> merging;
        for (qsizetype left = 0; left < count; left += 2 * step) {
            const auto from = [&](qsizetype part) { return keys.begin() + bounds[std::min(part, count)]; };
            merging.push_back(std::async(std::launch::async, [=, &merged] {
                std::merge(from(left), from(left + step), from(left + step), from(left + 2 * step),
                           merged.begin() + bounds[left], before);
            }));
        }
        for (auto &merge : merging)
            merge.get();
        keys.swap(merged);
    }
    merged = {};
    blocks.clear();
    text_ = text;
    entries_.resize(lines.size());
    {
        Entry *const entries = entries_.data();
        const char *const start = text_.constData();
        std::vector<std::future<void>> placing;
        for (qsizetype part = 0; part < count; ++part)
            placing.push_back(std::async(std::launch::async, [&, entries, start, part] {
                for (qsizetype k = bounds[part]; k < bounds[part + 1]; ++k) {
                    const QByteArrayView line = lines[keys[std::size_t(k)].index];
                    // An empty line may view no bytes at all.
                    entries[k] = {line.isEmpty() ? 0 : line.data() - start, line.size()};
                }
            }));
    }
    // Room at both ends for what a session adds, made here on the reading thread: growing a
    // list of a million entries copies 16 MB. QList makes room at the front only when an entry
    // goes there, and then grows, leaving room at both ends; pages not yet written to take no
    // memory.
    entries_.prepend(Entry{});
    entries_.removeFirst();
}

qsizetype SortedMessages::place(const QString &text) const
{
    // As loading orders: the collator's comparison agrees with its sort keys.
    const UCollator *const collator = this->collator();
    if (!collator)
        return entries_.size();
    const QByteArray bytes = text.toUtf8();
    qsizetype low = 0;
    qsizetype high = entries_.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const QByteArrayView item = utf8(middle);
        UErrorCode status = U_ZERO_ERROR;
        if (ucol_strcollUTF8(collator, bytes.constData(), int32_t(bytes.size()), item.data(),
                             int32_t(item.size()), &status)
            == UCOL_LESS)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

qsizetype SortedMessages::add(const QString &text)
{
    const qsizetype index = place(text);
    insert(index, text);
    return index;
}
