// Appending two books to a workbook of any content: every book is added or
// skipped, and what is written is a workbook that takes the same books again
// without adding any.
#include "FuzzSupport.h"
#include "export/XLSXAppender.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    const auto books = Fuzz::twoBooks();
    const auto outcome = XLSX::append(books, Fuzz::bytes(data, size));
    const auto *result = std::get_if<AppendResult>(&outcome);
    if (!result)
        return 0;
    Fuzz::check(result->added + result->skipped == books.size(), "every book is added or skipped");
    const auto again = XLSX::append(books, result->data);
    const auto *second = std::get_if<AppendResult>(&again);
    Fuzz::check(second, "a workbook we appended to can be appended to again");
    Fuzz::check(second->added == 0, "books appended once are not added twice");
    return 0;
}
