/*
 * Holds the SQL text for reading, storing and deleting blobs, with values bound to the ? marks
 * from left to right, counted from 1. A blob is one row in blobs plus rows in blobs_parts that
 * share its blob_id, so a part insert needs the id of a blob row made before it. Part lookups by
 * name join the two tables on that id.
 */
#pragma once

namespace FileIO::SQLite::Queries
{

// The statements of the blob reader and writer, in one place.
inline constexpr char const* kBlobExists = "SELECT EXISTS(SELECT 1 FROM blobs WHERE blob_name = ? LIMIT 1)";
inline constexpr char const* kBlobList = "SELECT blob_name FROM blobs ORDER BY blob_name ASC";
inline constexpr char const* kBlobSize = "SELECT blob_part_size, orig_size, is_blob_compressed FROM "
                                         "blobs_parts INNER JOIN blobs ON blobs.blob_id = "
                                         "blobs_parts.blob_id WHERE blobs.blob_name = ?";
// The second parameter caps the rows; without ORDER BY, which parts a smaller limit returns is
// unspecified.
inline constexpr char const* kBlobSizeLimited = "SELECT blob_part_size, orig_size, is_blob_compressed FROM "
                                                "blobs_parts INNER JOIN blobs ON blobs.blob_id = "
                                                "blobs_parts.blob_id WHERE blobs.blob_name = ? LIMIT ?";
inline constexpr char const* kNumberOfParts = "SELECT number_of_parts FROM blobs WHERE blob_name = ? LIMIT 1";
// LIMIT is applied after the sort, so a limit of 2 yields the two lowest part numbers.
inline constexpr char const* kBlobParts = "SELECT blob_part_size, orig_size, is_blob_compressed, "
                                          "blob_part_data, blob_part_number FROM blobs_parts INNER "
                                          "JOIN blobs ON blobs.blob_id = blobs_parts.blob_id WHERE "
                                          "blobs.blob_name = ? ORDER BY blob_part_number ASC "
                                          "LIMIT ?";
// SUM yields NULL, not 0, when the table has no rows.
inline constexpr char const* kTotalPartSize = "SELECT SUM(blob_part_size) FROM blobs_parts";
inline constexpr char const* kPageCount = "PRAGMA page_count";
inline constexpr char const* kPageSize = "PRAGMA page_size";

inline constexpr char const* kInsertBlob = "INSERT INTO blobs (blob_name, number_of_parts) VALUES (?, ?)";
// On a uniqueness conflict SQLite deletes the old row and inserts a new one instead of updating
// it.
inline constexpr char const* kReplaceBlob =
    "INSERT OR REPLACE INTO blobs (blob_name, number_of_parts) VALUES (?, ?)";
inline constexpr char const* kInsertPart =
    "INSERT INTO blobs_parts (blob_id, blob_part_number, blob_part_size, is_blob_compressed, orig_size, "
    "blob_part_data) VALUES (?, ?, ?, ?, ?, ?)";
inline constexpr char const* kReplacePart = "INSERT OR REPLACE INTO blobs_parts(blob_id, blob_part_number, "
                                            "blob_part_size, is_blob_compressed, orig_size, "
                                            "blob_part_data) VALUES(? , ? , ? , ? , ? , ? )";
inline constexpr char const* kDeleteBlob = "DELETE FROM blobs WHERE blob_name = ?";
inline constexpr char const* kVacuum = "VACUUM";

} // namespace FileIO::SQLite::Queries
