#!/usr/bin/env python3
"""Renders every recording under FOLDER on a Dask distributed cluster, one
task per file, exactly as `vennoscope --render` would, and gathers one CSV
summary of all the columns with the file as a column.

    render_archive.py FOLDER [--mode M] [--centre HZ] [--gain G]
                      [--interval N] [--utc | --local] [--jobs N]
                      [--reference HZ] [--meteors] [--out DIR]
                      [--summary FILE] [--scheduler tcp://HOST:PORT]

Each recording's files go beside it under its stem (night.wav ->
night-peaks.csv, ...) or under --out DIR (mirroring FOLDER's sub-folders),
written all or none. A recording whose files are all there and newer than
it is not rendered again, so a run that was stopped resumes where it was.
Without --scheduler the work runs on a LocalCluster of this machine's
cores, listening on the loopback only.
"""

import argparse
import csv
import io
import os
import sys
import tempfile

RECORDING_SUFFIXES = (".wav", ".flac", ".ogg", ".aiff", ".aif", ".au", ".raw")
SUMMARY_NAME = "archive-summary.csv"


def find_recordings(folder):
    """The recordings under folder, in name order, hidden entries passed over."""
    found = []
    for root, folders, files in os.walk(folder):
        folders[:] = sorted(name for name in folders if not name.startswith("."))
        for name in sorted(files):
            if not name.startswith(".") and name.lower().endswith(RECORDING_SUFFIXES):
                found.append(os.path.join(root, name))
    return found


def prefix_for(recording, folder, out):
    stem = os.path.splitext(recording)[0]
    if out is None:
        return stem
    return os.path.join(out, os.path.relpath(stem, folder))


def outputs_complete(recording, prefix):
    """The peak CSV, the spectrum and the dopplergram (or the first of its
    series) are all there, each newer than the recording."""
    dopplergram = prefix + "-dopplergram.bmp"
    if not os.path.exists(dopplergram):
        dopplergram = prefix + "-dopplergram-001.bmp"
    try:
        recorded = os.stat(recording).st_mtime_ns
        return all(os.stat(path).st_mtime_ns >= recorded
                   for path in (prefix + "-peaks.csv", prefix + "-spectrum.bmp", dopplergram))
    except FileNotFoundError:
        return False


def render_one(recording, prefix, options):
    """On a worker: renders recording into prefix unless done already.
    Returns (rendered, the peak CSV's text)."""
    import vennoscope
    rendered = False
    if not outputs_complete(recording, prefix):
        os.makedirs(os.path.dirname(prefix) or ".", exist_ok=True)
        vennoscope.render(recording, **options).save(prefix)
        rendered = True
    with open(prefix + "-peaks.csv", encoding="ascii") as file:
        return rendered, file.read()


def summary_text(folder, results):
    """One CSV: "file" (the recording's path under folder), then each peak
    CSV's columns and rows as they are."""
    out = io.StringIO()
    header = None
    for recording, text in results:
        lines = text.splitlines()
        if not lines:
            continue
        if header is None:
            header = lines[0]
            out.write("file," + header + "\n")
        elif lines[0] != header:
            raise ValueError(f"{recording}: its CSV has other columns than the first file's")
        name = csv_field(os.path.relpath(recording, folder))
        for row in lines[1:]:
            out.write(name + "," + row + "\n")
    return out.getvalue()


def csv_field(text):
    field = io.StringIO()
    csv.writer(field, lineterminator="").writerow([text])
    return field.getvalue()


def write_whole(path, text):
    folder, name = os.path.split(path)
    handle, temporary = tempfile.mkstemp(prefix="." + name + ".", dir=folder or ".")
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as file:
            file.write(text)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def run_archive(client, folder, out, options, summary):
    """Renders folder's recordings on client's cluster; the counts of files
    rendered and of files found."""
    from distributed import as_completed
    recordings = find_recordings(folder)
    futures = {client.submit(render_one, path, prefix_for(path, folder, out), options,
                             key=f"render-{i}-{os.path.basename(path)}", pure=False): path
               for i, path in enumerate(recordings)}
    texts, rendered, failures = {}, 0, []
    for future in as_completed(futures):
        path = futures[future]
        try:
            done, texts[path] = future.result()
            rendered += done
        except Exception as error:
            failures.append(f"{path}: {error}")
    for line in failures:
        print(f"render_archive: {line}", file=sys.stderr)
    write_whole(summary, summary_text(folder, [(p, texts[p]) for p in recordings if p in texts]))
    return rendered, len(recordings), len(failures)


def parse(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--mode", type=int, default=0)
    parser.add_argument("--centre", default="1600")
    parser.add_argument("--gain", type=int, default=0)
    parser.add_argument("--interval", type=int)
    parser.add_argument("--local", dest="utc", action="store_false",
                        help="times in local time (default: UTC, as --utc)")
    parser.add_argument("--utc", dest="utc", action="store_true")
    parser.add_argument("--jobs", type=int, default=1,
                        help="threads per render (default 1: the cluster runs a file per core)")
    parser.add_argument("--reference")
    parser.add_argument("--meteors", action="store_true")
    parser.add_argument("--out", help="a folder for the outputs (default: beside each recording)")
    parser.add_argument("--summary", help=f"the summary CSV (default: {SUMMARY_NAME} in --out "
                        "or FOLDER)")
    parser.add_argument("--scheduler", help="an existing cluster's scheduler, tcp://HOST:PORT")
    parser.set_defaults(utc=True)
    return parser.parse_args(argv)


def main(argv=None):
    args = parse(argv)
    if not os.path.isdir(args.folder):
        print(f"render_archive: {args.folder} is not a folder", file=sys.stderr)
        return 2
    options = {"mode": args.mode, "centre": args.centre, "gain": args.gain,
               "interval": args.interval, "utc": args.utc, "jobs": args.jobs,
               "reference": args.reference, "meteors": args.meteors}
    summary = args.summary or os.path.join(args.out or args.folder, SUMMARY_NAME)
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    from distributed import Client, LocalCluster
    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        # One render per core, each on one thread; nothing listens beyond
        # this machine.
        cluster = LocalCluster(n_workers=os.cpu_count() or 1, threads_per_worker=1,
                               host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
    try:
        rendered, found, failed = run_archive(client, args.folder, args.out, options, summary)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    print(f"render_archive: {rendered} of {found} recordings rendered, {failed} failed; "
          f"summary {summary}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
