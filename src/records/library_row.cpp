/*
 * Reads one song out of the statement's current row. Each column goes into its own result first,
 * and the Row is built only when none has failed.
 */
#include "records/library_row.hpp"

#include "records/list_bounds.hpp"

namespace velmo::records {

std::optional<Row> read_library_row(const sqlite::Statement& st, int year_column) {
  // Texts are cut as they are read: a library of huge names never holds them.
  auto path = st.text(0);
  // The limit starts here: the path above is read whole, being the key for play counts and
  // ratings.
  auto title = st.text(1, kListTextBytes);
  auto artist = st.text(2, kListTextBytes);
  auto album = st.text(3, kListTextBytes);
  auto genre = st.text(4, kListTextBytes);
  const auto bpm = st.real(5);
  auto key = st.text(6, kListTextBytes);
  const auto duration = st.real(7);
  const auto added = st.integer(8);
  const auto hidden = st.integer(9);
  auto folder = st.text(10, kListTextBytes);
  // NULL is tested before reading, so an unknown year becomes 0 instead of costing the whole row.
  const auto year = st.is_null(year_column) ? Result<int64_t>(0) : st.integer(year_column);
  if (!path || !title || !artist || !album || !genre || !bpm || !key || !duration || !added || !hidden || !folder ||
      !year)
    return std::nullopt;
  // Any nonzero integer in the hidden column counts as hidden.
  return Row{.path = std::move(*path),
             .title = std::move(*title),
             .artist = std::move(*artist),
             .album = std::move(*album),
             .genre = std::move(*genre),
             .bpm = *bpm,
             .key = std::move(*key),
             .duration = *duration,
             .added = *added,
             .hidden = *hidden != 0,
             .folder = std::move(*folder),
             .year = *year};
}

}  // namespace velmo::records
