"""python/examples/render_archive.py on a LocalCluster of two worker
processes on the loopback: the program's own files, the summary, resuming,
and a worker killed in the middle."""

import os
import signal
import subprocess
import sys
import time

import pytest

from conftest import run_program, write_recording

distributed = pytest.importorskip("distributed")

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "python", "examples",
                      "render_archive.py")
OUTPUTS = ("-dopplergram.bmp", "-peaks.csv", "-spectrum.bmp")


@pytest.fixture()
def cluster():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as local:
        with distributed.Client(local) as client:
            yield local, client


@pytest.fixture()
def archive(tmp_path):
    """Six recordings of two minutes, two of them in a sub-folder."""
    folder = tmp_path / "archive"
    (folder / "east").mkdir(parents=True)
    paths = []
    for i in range(6):
        path = folder / ("east" if i >= 4 else "") / f"night{i}.wav"
        write_recording(path, 120, seed=i + 10, centre=1600 + 4 * i)
        paths.append(path)
    return folder, paths


def run_script(folder, scheduler, *args, wait=True):
    command = [sys.executable, SCRIPT, str(folder), "--mode", "6", "--scheduler", scheduler, *args]
    if wait:
        return subprocess.run(command, capture_output=True, text=True, timeout=600, check=False)
    return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def program_files(program, recording, prefix):
    done = run_program(program, "--render", str(recording), "--out", str(prefix), "--mode", "6",
                       "--centre", "1600", "--gain", "0", "--utc", "--jobs", "1")
    assert done.returncode == 0, done.stderr
    return {suffix: open(str(prefix) + suffix, "rb").read() for suffix in OUTPUTS}


def test_archive_gives_the_programs_files_a_summary_and_resumes(program, cluster, archive,
                                                                tmp_path):
    local, _ = cluster
    folder, recordings = archive
    first = run_script(folder, local.scheduler_address)
    assert first.returncode == 0, first.stderr
    assert "6 of 6 recordings rendered" in first.stdout

    summary = (folder / "archive-summary.csv").read_text().splitlines()
    expected_summary = []
    for recording in recordings:
        stem = os.path.splitext(str(recording))[0]
        expected = program_files(program, recording, tmp_path / recording.stem)
        for suffix, data in expected.items():
            assert open(stem + suffix, "rb").read() == data, stem + suffix
        name = os.path.relpath(recording, folder)
        lines = expected["-peaks.csv"].decode().splitlines()
        expected_summary += [f"{name},{row}" for row in lines[1:]]
        header = "file," + lines[0]
    assert summary == [header] + expected_summary

    stamps = {p: os.stat(p).st_mtime_ns for p in folder.rglob("*-peaks.csv")}
    second = run_script(folder, local.scheduler_address)
    assert second.returncode == 0, second.stderr
    assert "0 of 6 recordings rendered" in second.stdout
    assert {p: os.stat(p).st_mtime_ns for p in folder.rglob("*-peaks.csv")} == stamps
    assert (folder / "archive-summary.csv").read_text().splitlines() == summary


def wait_for(condition, what, limit=300):
    """Polls for an event; the limit only ends a test that would hang."""
    deadline = time.monotonic() + limit
    while not condition():
        assert time.monotonic() < deadline, f"no {what} within {limit} s"
        time.sleep(0.01)


def test_a_worker_killed_mid_run_leaves_no_partial_output_and_a_rerun_completes(
        program, cluster, archive, tmp_path):
    local, client = cluster
    folder, recordings = archive
    out = tmp_path / "out"
    pids = client.run(os.getpid)
    run = run_script(folder, local.scheduler_address, "--out", str(out), wait=False)
    busy = {}
    wait_for(lambda: busy.update({w: k for w, k in client.processing().items() if k}) or busy,
             "task on a worker")
    os.kill(pids[next(iter(busy))], signal.SIGKILL)
    run.communicate(timeout=600)

    (tmp_path / "cli").mkdir()
    expected = {r: program_files(program, r, tmp_path / "cli" / r.stem) for r in recordings}
    for recording, files in expected.items():
        prefix = str(out / os.path.relpath(os.path.splitext(recording)[0], folder))
        for suffix, data in files.items():
            if os.path.exists(prefix + suffix):
                assert open(prefix + suffix, "rb").read() == data, prefix + suffix

    rerun = run_script(folder, local.scheduler_address, "--out", str(out))
    assert rerun.returncode == 0, rerun.stderr
    for recording, files in expected.items():
        prefix = str(out / os.path.relpath(os.path.splitext(recording)[0], folder))
        for suffix, data in files.items():
            assert open(prefix + suffix, "rb").read() == data, prefix + suffix
    rows = sum(files["-peaks.csv"].count(b"\n") - 1 for files in expected.values())
    assert len((out / "archive-summary.csv").read_text().splitlines()) == rows + 1
