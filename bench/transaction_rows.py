"""The SQL that fills a benchmark's database with N transactions, as one transaction:
python3 bench/transaction_rows.py N | sqlite3 FILE"""
import sys

n = int(sys.argv[1])
print("BEGIN;")
for i in range(n):
    category = "NULL" if i % 3 == 0 else ("'Sales'" if i % 2 else "'Office supplies'")
    description = "NULL" if i % 4 == 0 else f"'Invoice INV-{i:05} \"monthly\" service'"
    kind = "income" if i % 5 else "expense"
    print(f"INSERT INTO transactions (id, date, type, category, amount, description, created_at) VALUES "
          f"('00000000-0000-4000-8000-{i:012}', '2024-{1 + i % 12:02}-{1 + i % 28:02}', '{kind}', {category}, "
          f"{12.5 + i * 3.17}, {description}, '2024-07-01T09:30:00.123456+00:00');")
print("COMMIT;")
