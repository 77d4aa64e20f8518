#pragma once

namespace FileIO::SQLite
{

/// The schema of a blob database, run as one text whenever a connection is
/// opened in a creating mode. Every statement is conditional, so running it
/// on an existing database keeps its rows.
inline constexpr char const* kBlobSchema =
    "CREATE TABLE IF NOT EXISTS blobs (blob_id INTEGER PRIMARY KEY, blob_name VARCHAR(128) NOT NULL UNIQUE, "
    "number_of_parts INT NOT NULL); CREATE TABLE IF NOT EXISTS blobs_parts (blob_part_id INTEGER PRIMARY "
    "KEY, "
    "blob_id INTEGER NOT NULL, blob_part_number INTEGER NOT NULL, blob_part_size INT NOT NULL, "
    "is_blob_compressed "
    "INT NOT NULL, orig_size INT, blob_part_data BLOB NOT NULL, FOREIGN KEY(blob_id) REFERENCES "
    "blobs(blob_id) ON "
    "DELETE CASCADE); CREATE INDEX IF NOT EXISTS idx1 ON blobs(blob_name); CREATE INDEX IF NOT EXISTS idx2 "
    "ON "
    "blobs_parts(blob_id)";

} // namespace FileIO::SQLite
