// Appending two books to a CSV file of any content: the file's bytes stay
// the prefix of what is written, and every book is added or skipped.
#include "FuzzSupport.h"
#include "export/CSVFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    const QByteArray file = Fuzz::bytes(data, size);
    const auto books = Fuzz::twoBooks();
    const auto outcome = CSVFile::append(books, file);
    if (const auto *result = std::get_if<AppendResult>(&outcome)) {
        Fuzz::check(result->added + result->skipped == books.size(),
                    "every book is added or skipped");
        Fuzz::check(result->data.startsWith(file), "the old bytes are kept as a prefix");
    }
    return 0;
}
