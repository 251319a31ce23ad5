#!/usr/bin/env python3
"""Writes the picture fixtures: small bitmaps, metafiles, cursors and stored pictures, each
assembled byte by byte so that what they hold is known. Run from this directory; the files
are kept in the repository, so this only needs running when one of them changes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Colours of the drawn letters, as blue, green, red.
BGR = {'#': (0, 0, 0), '.': (255, 255, 255), 'r': (0, 0, 255), 'g': (0, 255, 0),
       'b': (255, 0, 0)}


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), 'wb') as f:
        f.write(data)


def padded(row):
    return row + b'\0' * (-len(row) % 4)


def packed_rows(rows, table, bits):
    """Uncompressed rows, bottom row first, each padded to whole 32-bit words."""
    out = b''
    for text in reversed(rows):
        if bits == 24:
            row = b''.join(bytes(BGR[c]) for c in text)
        else:
            indexes = [table.index(c) for c in text]
            per_byte = 8 // bits
            row = b''
            for i in range(0, len(indexes), per_byte):
                value = 0
                for j in range(per_byte):
                    index = indexes[i + j] if i + j < len(indexes) else 0
                    value = (value << bits) | index
                row += bytes([value])
        out += padded(row)
    return out


def info_header(width, height, bits, compression=0, image_size=0, used=0):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression, image_size,
                       0, 0, used, 0)


def quads(table):
    return b''.join(bytes(BGR[c]) + b'\0' for c in table)


def file_header(total, bits_offset):
    return b'BM' + struct.pack('<IHHI', total, 0, 0, bits_offset)


def bmp(header_and_table, image, with_file_header=True):
    if not with_file_header:
        return header_and_table + image
    offset = 14 + len(header_and_table)
    return file_header(offset + len(image), offset) + header_and_table + image


def bitmaps():
    rows1 = ['#..#.', '.##.#', '#####']
    head = info_header(5, 3, 1) + quads('#.')
    write('bmp', 'bits1.bmp', bmp(head, packed_rows(rows1, '#.', 1)))

    rows4 = ['rgb.#', '#.bgr', 'rrbb.']
    table4 = '#rgb' + '.' * 12
    head = info_header(5, 3, 4) + quads(table4)
    write('bmp', 'bits4.bmp', bmp(head, packed_rows(rows4, table4, 4)))

    rows8 = ['rgbrg', 'bbbrr', 'ggrrb']
    head = info_header(5, 3, 8, used=3) + quads('rgb')
    image = packed_rows(rows8, 'rgb', 8)
    write('bmp', 'bits8.bmp', bmp(head, image))
    # The same without the file header: the bits follow the colour table.
    write('bmp', 'nofilehdr.bmp', bmp(head, image, with_file_header=False))

    rows24 = ['rgb.#', '#.bgr', 'rrbb.']
    write('bmp', 'bits24.bmp', bmp(info_header(5, 3, 24), packed_rows(rows24, None, 24)))

    # Rows from the bottom: '.rgb.' absolute, 'bbbbb' one run, 'rrrgg' two runs, then the end.
    rle = bytes([0, 5, 0, 1, 2, 3, 0, 0, 0, 0,
                 5, 3, 0, 0,
                 3, 1, 2, 2, 0, 1])
    head = info_header(5, 3, 8, compression=1, image_size=len(rle), used=4) + quads('.rgb')
    write('bmp', 'rle8.bmp', bmp(head, rle))

    # The older 12-byte core header with a table of three-byte entries.
    rows_core = ['rbbrr', 'brrbb', 'rrrbb']
    core = struct.pack('<IHHHH', 12, 5, 3, 1, 1) + b''.join(bytes(BGR[c]) for c in 'rb')
    write('bmp', 'core1.bmp', bmp(core, packed_rows(rows_core, 'rb', 1)))


def record(function, *words):
    return struct.pack('<IH', 3 + len(words), function) + struct.pack('<%dH' % len(words), *words)


def metafile_body():
    records = [
        record(0x020B, 0, 0),                    # SetWindowOrg(0, 0)
        record(0x020C, 20, 40),                  # SetWindowExt(40, 20)
        record(0x02FC, 0, 0x00FF, 0x0000, 0),    # CreateBrushIndirect: solid red
        record(0x012D, 0),                       # SelectObject(0)
        record(0x02FA, 5, 0, 0, 0, 0),           # CreatePenIndirect: null pen
        record(0x012D, 1),                       # SelectObject(1)
        record(0x041B, 21, 21, 0, 0),            # Rectangle(0, 0, 21, 21)
        record(0x0000),                          # end
    ]
    body = b''.join(records)
    largest = max(len(r) // 2 for r in records)
    header = struct.pack('<HHHIHIH', 1, 9, 0x0300, (18 + len(body)) // 2, 2, largest, 0)
    return header + body


def metafiles():
    body = metafile_body()
    write('wmf', 'plain.wmf', body)
    # Placeable: 1440 x 720 units at 1440 units an inch.
    head = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 1440, 720, 1440, 0)
    checksum = 0
    for (word,) in struct.iter_unpack('<H', head):
        checksum ^= word
    write('wmf', 'placeable.wmf', head + struct.pack('<H', checksum) + body)


def cursor_image(bits=1, image_size=0):
    """A 32 x 32 cursor: an 8 x 8 white square at the top left, a black 4 x 4 square below it,
    the rest transparent. XOR image, then AND mask, bottom row first. At 4 bits a pixel the
    colour image uses entry 15 (white) and entry 0 (black) of a 16-entry table of greys."""
    xor_rows, and_rows = [], []
    for y in range(32):
        white = 8 if y < 8 else 0
        and_bits = 0xFFFFFFFF
        if y < 8:
            and_bits = 0x00FFFFFF
        elif y < 12:
            and_bits = 0x0FFFFFFF
        if bits == 1:
            xor_rows.append(struct.pack('>I', (0xFF000000 if white else 0)))
        else:
            xor_rows.append(bytes([0xFF] * (white // 2) + [0] * (16 - white // 2)))
        and_rows.append(struct.pack('>I', and_bits))
    if bits == 1:
        table = quads('#.')
    else:
        table = b''.join(bytes([g, g, g, 0]) for g in (i * 17 for i in range(16)))
    image = info_header(32, 64, bits, image_size=image_size) + table
    return image + b''.join(reversed(xor_rows)) + b''.join(reversed(and_rows))


def cursor_file(kind, image, size=None):
    head = struct.pack('<HHH', 0, kind, 1)
    entry = struct.pack('<BBBBHHII', 32, 32, 2, 0, 3, 5, len(image) if size is None else size, 22)
    return head + entry + image


def cursors():
    image = cursor_image()
    write('cur', 'arrow.cur', cursor_file(2, image))
    write('cur_refused', 'icon.ico', cursor_file(1, image))
    write('cur_refused', 'huge.cur', cursor_file(2, image, size=60001))
    # The header's image size counting the colour image only, as many writers give it.
    write('cur', 'arrow128.cur', cursor_file(2, cursor_image(image_size=128)))
    write('cur', 'arrow4.cur', cursor_file(2, cursor_image(bits=4)))


def stored():
    # Container-value forms: the first byte of each file tells the fuzz target the form
    # (0 the current version, 1 the old version, 2 the plain-file form).
    write('stored', 'empty', bytes([0]) + bytes([0, 0, 6, 0]))
    write('stored', 'empty_old', bytes([1]) + bytes([0]))
    rows = ['#..#.', '.##.#', '#####']
    dib = info_header(5, 3, 1, image_size=12) + quads('#.') + packed_rows(rows, '#.', 1)
    write('stored', 'bitmap', bytes([0]) + bytes([1, 0, 6, 0]) + dib)
    body = metafile_body()
    write('stored', 'metafile',
          bytes([0]) + bytes([3, 1, 6, 0]) + struct.pack('<hhhI', 8, 2540, 1270, len(body)) + body)
    write('stored', 'plain_bitmap', bytes([2]) + bytes([1, 3, 6, 0]) + dib)


bitmaps()
metafiles()
cursors()
stored()
